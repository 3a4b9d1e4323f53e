/*
 * Exercises resource sets from set-up text to loaded bytes. Parsing fills the global
 * resource_definitions with named sets, their source folders and archives, and the include
 * patterns. Opening a name indexes its files and returns a handle counted from 1, through which
 * the find and load functions work. The fixture works in a temporary folder, writes loose files
 * and ZIP archives with chosen years, and reduces results to short strings that are easy to
 * compare. Open sets and definitions are global, so they are closed and cleared after a test.
 */
#include "core/resource_set.h"

#include "support/temp_dir.h"
#include "tools/content/zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Member {
    std::string name;
    std::string data;
    int year = 2000; // member time: 1 January of this year
    ZipWriter::Method method = ZipWriter::Method::Deflate;
};

std::string lower(std::string s)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class ResourceSets : public ::testing::Test {
  protected:
    void SetUp() override { cwd_ = std::make_unique<ScopedCwd>(dir.path()); }
    // Open sets and definitions are globals that outlive the fixture. Closing frees the slots, so
    // the next test's first open gives handle 1 again.
    void TearDown() override
    {
        resource_close_all();
        resource_definitions.clear();
    }

    void setup(const std::string& ini) { resource_setup_parse(ini, dir.path().string()); }

    void zip(const std::string& path, const std::vector<Member>& members)
    {
        ZipWriter writer;
        // The member time is a DOS date: years since 1980 from bit 9, the month from bit 5, the
        // day from bit 0. For 2000 that is 20 * 512 + 32 + 1 = 10273. Years before 1980 do not
        // fit.
        for (const auto& m : members)
            writer.Add(m.name, m.data, m.method, static_cast<std::uint16_t>((m.year - 1980) << 9 | 1 << 5 | 1), 0);
        const auto& image = writer.Finish();
        dir.write(path, std::string(image.begin(), image.end()));
    }

    // Writes a loose file with a modification time of 1 January of `year`.
    void file(const std::string& path, const std::string& data, int year = 2000)
    {
        dir.write(path, data);
        struct utimbuf t;
        // Counts years at their mean length: 2000 gives 30 * 365.2425 = 10957.275 days, early on 1
        // January. That is precise enough to tell one year from another.
        t.actime = t.modtime = static_cast<time_t>((year - 1970) * 365.2425 * 86400);
        utime((dir / path).c_str(), &t);
    }

    // The text of a file found and loaded from a set, or "<null>".
    static std::string load(int handle, const char* name)
    {
        // A file that is not found and one that fails to load both give "<null>". The text is
        // copied out, so it survives the next load into the shared buffer.
        ResourceEntry* e = resource_find(handle, name);
        if (!e) return "<null>";
        const std::uint8_t* data = resource_load(handle, e);
        return data ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(e->size)) : "<null>";
    }

    // Joins the matching keys with single spaces. resource_find_next takes only the handle, so the
    // position of the walk is kept outside this method, and a new resource_find_first starts over.
    static std::string keys(int handle, const char* pattern = "*")
    {
        std::string s;
        for (const char* k = resource_find_first(handle, pattern); k; k = resource_find_next(handle))
            s += (s.empty() ? "" : " ") + std::string(k);
        return s;
    }

    // Cuts the temporary folder off the front of each source path and leaves paths outside it
    // whole. The comparison is made in lower case but the cut is taken from the original, so the
    // capital in "Sub1" survives. An index past the last definition throws.
    std::vector<std::string> source_paths(size_t def)
    {
        std::vector<std::string> out;
        // Paths from the set-up file are lower-cased; the temporary folder's name may not be.
        std::string base = lower(dir.path().string() + "/");
        for (const auto& s : resource_definitions.at(def).sources)
            out.push_back(lower(s.path).compare(0, base.size(), base) == 0 ? s.path.substr(base.size()) : s.path);
        return out;
    }

    TempDir dir;

  private:
    std::unique_ptr<ScopedCwd> cwd_;
};

} // namespace

TEST_F(ResourceSets, DirectoryBeatsArchiveAndNewerMemberWins)
{
    zip("a.zip", {{"x.txt", "old member", 2001}, {"Folder/Same.txt", "first", 2003}, {"dir.txt", "member", 2020}});
    zip("b.zip", {{"X.TXT", "new member", 2005}, {"other/same.txt", "second", 2003}});
    file("loose/dir.txt", "loose file", 1990);
    // The same three sources in two orders. Only the tie between equal times, same.txt of 2003 in
    // both archives, may change its winner with the order.
    const char* orders[] = {
        "[RESOURCE]\narchive=SET.RES\ndirectory=a.zip\ninclude=*.*\ndirectory=b.zip\ninclude=*.*\n"
        "directory=loose\\\ninclude=*.*\n",
        "[RESOURCE]\narchive=SET.RES\ndirectory=loose\\\ninclude=*.*\ndirectory=b.zip\ninclude=*.*\n"
        "directory=a.zip\ninclude=*.*\n",
    };
    for (int i = 0; i < 2; ++i) {
        setup(orders[i]);
        int h = resource_open("set.res");
        ASSERT_EQ(h, 1);
        EXPECT_EQ(load(h, "dir.txt"), "loose file") << "a directory file wins whatever the times";
        EXPECT_EQ(load(h, "x.txt"), "new member") << "the newer member wins";
        EXPECT_EQ(load(h, "same.txt"), i == 0 ? "first" : "second") << "equal times keep the first indexed";
        resource_close_all();
    }

    // Between two folders the newer file wins too.
    file("d1/n.txt", "older", 1995);
    file("d2/n.txt", "newer", 1996);
    setup("[RESOURCE]\narchive=S\ndirectory=d1\\\ninclude=*.txt\ndirectory=d2\\\ninclude=*.txt\n");
    EXPECT_EQ(load(resource_open("S"), "n.txt"), "newer");
}

TEST_F(ResourceSets, LookupNamesAndHandles)
{
    zip("data/pack.zip", {{"textures/Sky.TGA", "sky"}});
    setup("[RESOURCE]\narchive=SET\ndirectory=data\\pack.zip\ninclude=*.*\n");
    int h = resource_open("SET");
    ASSERT_EQ(h, 1);
    // Only the part after the last backslash is looked up, in lower case, so the folders in front
    // need not exist in the set.
    EXPECT_EQ(load(h, "C:\\GAME\\TEXTURES\\SKY.tga"), "sky");
    EXPECT_EQ(load(h, "sky.tga"), "sky");
    EXPECT_EQ(resource_find(h, "textures/sky.tga"), nullptr) << "forward slashes stay in the key";
    EXPECT_EQ(resource_find(h, "textures\\"), nullptr);
    EXPECT_EQ(resource_find(h, ""), nullptr);
    EXPECT_EQ(resource_find(h, nullptr), nullptr);
    ResourceEntry* e = resource_find(h, "sky.tga");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 3);
    EXPECT_EQ(e->name, "textures/sky.tga");
    EXPECT_GE(e->source, resource_archive_source);
    for (int bad : {0, -1, 2, 17, 1000}) {
        EXPECT_EQ(resource_find(bad, "sky.tga"), nullptr) << bad;
        EXPECT_EQ(resource_load(bad, e), nullptr) << bad;
        EXPECT_EQ(resource_find_load(bad, "sky.tga"), nullptr) << bad;
        EXPECT_EQ(resource_find_first(bad, "*"), nullptr) << bad;
        EXPECT_EQ(resource_find_next(bad), nullptr) << bad;
    }
    EXPECT_EQ(resource_load(h, nullptr), nullptr);
    resource_close_all();
    EXPECT_EQ(resource_load(h, e), nullptr) << "a closed set loads nothing";
    EXPECT_EQ(resource_find_load(h, "sky.tga"), nullptr);
}

TEST_F(ResourceSets, IncludePatternsDifferOnArchivesAndFolders)
{
    std::vector<Member> members = {
        {"a.tga", "1"}, {"b.tga.old", "2"}, {"D.TGA", "3"}, {"tga/c.txt", "4"}, {"e.txt", "5"}};
    zip("p.zip", members);
    for (const auto& m : members) file("f/" + m.name, m.data);
    setup("[RESOURCE]\narchive=ZIP\ndirectory=p.zip\ninclude=*.tga\n"
          "archive=DIR\ndirectory=f\\\ninclude=*.tga\n"
          "archive=NONE\ndirectory=p.zip\n"
          "archive=FIRST\ndirectory=p.zip\ninclude=x.TXT\n");
    // On an archive "*.tga" loses its first character, and ".tga" is searched in the member name
    // without regard to case. "tga/c.txt" has no dot before its tga and stays out.
    EXPECT_EQ(keys(resource_open("zip")), "a.tga b.tga.old d.tga") << "a substring anywhere in the member name";
    EXPECT_EQ(keys(resource_open("dir")), "a.tga d.tga") << "a file pattern";
    int none = resource_open("none");
    EXPECT_NE(none, 0) << "an archive without include lines still opens";
    EXPECT_EQ(keys(none), "");
    EXPECT_EQ(keys(resource_open("first")), "c.txt e.txt") << "the first character of the pattern is dropped";
}

TEST_F(ResourceSets, SubfolderAndZipExpansion)
{
    file("data/root.txt", "r");
    file("data/Sub1/s1.txt", "1");
    file("data/Sub1/Deep/deep.txt", "d");
    file("data/sub2/s2.txt", "2");
    zip("data/p0.zip", {{"inside/p0.txt", "zipped"}});
    zip("data/sub2/p2.zip", {{"p2.txt", "deeper zip"}});
    // A link back to the top folder. The lists below have no path through it, so /s does not
    // follow it and the walk ends.
    fs::create_directory_symlink(dir / "data", dir / "data/sub2/loop");
    setup("[RESOURCE]\n"
          "archive=SUBS\ndirectory=data\\ /s\ninclude=*.txt\n"
          "archive=ZIPS\ndirectory=DATA\\   /z\ninclude=*.*\n"
          "archive=BOTH\ndirectory=data\\ /s /z\ninclude=*.txt\n");
    ASSERT_EQ(resource_definitions.size(), 3u);
    EXPECT_EQ(source_paths(0), (std::vector<std::string>{"data/", "data/Sub1/", "data/Sub1/Deep/", "data/sub2/"}));
    EXPECT_EQ(source_paths(1), (std::vector<std::string>{"data/", "data/p0.zip"}));
    // Archives come after all the folders, and /z looks only in the named folder even together
    // with /s: data/sub2/p2.zip is absent.
    EXPECT_EQ(source_paths(2),
              (std::vector<std::string>{"data/", "data/Sub1/", "data/Sub1/Deep/", "data/sub2/", "data/p0.zip"}));
    EXPECT_EQ(keys(resource_open("subs")), "deep.txt root.txt s1.txt s2.txt");
    int z = resource_open("ZIPS");
    EXPECT_EQ(keys(z), "p0.txt p0.zip root.txt sub1 sub2") << "folders match \"*.*\" too";
    EXPECT_EQ(load(z, "p0.txt"), "zipped");
    EXPECT_EQ(load(resource_open("both"), "deep.txt"), "d");
}

TEST_F(ResourceSets, OptionsOnlyAsWordsOfTheirOwn)
{
    // The names share and zone put "/s" and "/z" inside the path, where they must not count as
    // options. If /s were taken from it, set A would list in.txt as well as zone.
    file("share/zone/in.txt", "x");
    std::string abs = dir.path().string();
    setup("[RESOURCE]\narchive=A\ndirectory=" + abs + "/share/\ninclude=*.*\n" + "archive=B\ndirectory=" + abs +
          "\\share\\zone\\\t/s\ninclude=*.*\n");
    EXPECT_EQ(source_paths(0), std::vector<std::string>{"share/"});
    EXPECT_EQ(source_paths(1), std::vector<std::string>{"share/zone/"});
    EXPECT_EQ(keys(resource_open("A")), "zone");
    EXPECT_EQ(keys(resource_open("B")), "in.txt");
}

TEST_F(ResourceSets, SetupLineRules)
{
    // Each line tries one rule of the parser. "[Resource]" with a carriage return opens the
    // section, but "[RESOURCE] " with a trailing blank does not, so [other] goes on and
    // ignored-too.res is dropped.
    setup("; comment\n"
          "archive=outside.res\n"
          "[Resource]\r\n"
          "archive=one.res\r\n"
          "directory=d\\archive\\\n"   // contains "archive": an archive line
          "ARCHIVE = one.res\n"        // same value: the same definition
          "archive=one.res.extended\n" // contains an earlier name: that definition too
          "  directory_include=\tinc\\  \n"
          "include=*.a \n"
          "include\n"
          "include=\n"
          "nonsense=1\n"
          "[other]\n"
          "archive=ignored.res\n"
          "[RESOURCE] \n"
          "archive=ignored-too.res\n"
          "[RESOURCE]\n"
          "archive=two.res\n"
          "include=*.b\n" // the current source is still one.res's
          "directory=" +
          std::string(300, 'x') + "\\\n" + "directory=..\\up\\.\\there\\\n");
    ASSERT_EQ(resource_definitions.size(), 3u);
    EXPECT_EQ(resource_definitions[0].name, "one.res");
    EXPECT_EQ(resource_definitions[1].name, "d\\archive\\");
    EXPECT_EQ(resource_definitions[2].name, "two.res");
    ASSERT_EQ(resource_definitions[1].sources.size(), 0u);
    // "directory_include" is read as a directory line, with its value trimmed to inc\. The source
    // belongs to one.res because the archive line before it, one.res.extended, contains that name.
    ASSERT_EQ(source_paths(0), std::vector<std::string>{"inc/"});
    // The blank after "*.a" stays part of the pattern, and the two include lines without a value
    // add nothing.
    EXPECT_EQ(resource_definitions[0].sources[0].include_patterns, (std::vector<std::string>{"*.a ", "*.b"}));
    auto two = source_paths(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], std::string(300, 'x') + "/") << "long paths are kept whole";
    EXPECT_EQ(two[1], (dir.path().parent_path() / "up/there/").string());
    EXPECT_TRUE(resource_definitions[2].sources[0].include_patterns.empty());

    // The longer name opens the definition that it extends; unknown and source-less sets do not open.
    EXPECT_EQ(resource_open("ONE.RES.EXTENDED"), 1);
    EXPECT_EQ(resource_open("d\\archive\\"), 0) << "no sources";
    EXPECT_EQ(resource_open("three.res"), 0);
    EXPECT_EQ(resource_open(""), 0);
    EXPECT_EQ(resource_open(nullptr), 0);
}

TEST_F(ResourceSets, IncludeLinesGoToTheLastDirectoryLinesSource)
{
    file("d/a.txt", "a");
    file("d/b.dat", "b");
    file("d/c.png", "c");
    file("e/d.png", "d");
    // An archive line, repeated or not, leaves the current source as it is: the include lines after it
    // add to the last directory line's source, even when that source belongs to another set.
    setup("[RESOURCE]\narchive=S\ndirectory=d\\\ninclude=*.txt\narchive=S\ninclude=*.dat\narchive=T\ninclude=*.png\n"
          "directory=e\\\narchive=S\ninclude=*.png\n");
    ASSERT_EQ(resource_definitions.size(), 2u);
    ASSERT_EQ(source_paths(0), std::vector<std::string>{"d/"});
    EXPECT_EQ(resource_definitions[0].sources[0].include_patterns, (std::vector<std::string>{"*.txt", "*.dat", "*.png"}));
    // The line for folder e comes while T is the current set, so the source is T's. The archive=S
    // after it does not move the last include line away from that source.
    ASSERT_EQ(source_paths(1), std::vector<std::string>{"e/"});
    EXPECT_EQ(resource_definitions[1].sources[0].include_patterns, std::vector<std::string>{"*.png"});
    EXPECT_EQ(keys(resource_open("S")), "a.txt b.dat c.png");
    EXPECT_EQ(keys(resource_open("T")), "d.png");
}

TEST_F(ResourceSets, LongLinesAreCut)
{
    // 1023 characters make a line; the rest is read as the next line.
    std::string first = "archive=" + std::string(1023 - 8, 'a');
    // "archive=" has 8 characters, so 1015 letters fill up the 1023. No line break stands between
    // the two parts: the second definition exists only because of the cut.
    setup("[RESOURCE]\n" + first + "archive=tail.res\n");
    ASSERT_EQ(resource_definitions.size(), 2u);
    EXPECT_EQ(resource_definitions[1].name, "tail.res");
}

TEST_F(ResourceSets, LoadingSharesOneBuffer)
{
    zip("p.zip",
        {{"one.txt", "first file"}, {"two.txt", "second"}, {"stored.bin", "raw", 2000, ZipWriter::Method::Store}});
    file("d/empty.txt", "");
    file("d/Folder.txt/inner", "");
    setup("[RESOURCE]\narchive=S\ndirectory=p.zip\ninclude=*.*\ndirectory=d\\\ninclude=*.txt\n");
    int h = resource_open("S");
    const std::uint8_t* a = resource_find_load(h, "one.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 10), "first file");
    const std::uint8_t* b = resource_find_load(h, "two.txt");
    EXPECT_EQ(a, b) << "two loads return the same buffer";
    // The first pointer now shows the second file, so a caller must copy what it needs before the
    // next load.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 6), "second");
    EXPECT_EQ(load(h, "stored.bin"), "raw");
    ResourceEntry* empty = resource_find(h, "EMPTY.TXT");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0);
    EXPECT_NE(resource_load(h, empty), nullptr) << "an empty file loads";
    // A walk does list folder names, as sub1 in the test of subfolders shows, but looking one up
    // gives null.
    EXPECT_EQ(resource_find(h, "folder.txt"), nullptr) << "a folder matched by the pattern cannot be read";
}

TEST_F(ResourceSets, DamagedAndMissingSources)
{
    zip("good.zip", {{"good.txt", "fine"}, {"other.txt", std::string(5000, 'b')}});
    // Starts with the signature of a ZIP local header but has no directory of members behind it.
    dir.write("broken.zip", "PK\3\4 this is not a zip archive");
    zip("crc.zip", {{"crc.txt", "abcdef", 2000, ZipWriter::Method::Store}});
    {
        std::FILE* f = std::fopen((dir / "crc.zip").c_str(), "r+b");
        // A local header has 30 fixed bytes, then come the 7 characters of "crc.txt", so byte 37
        // is the 'a' of "abcdef". The member is stored uncompressed, so the patch changes its
        // content but neither its length nor the recorded CRC.
        std::fseek(f, 30 + 7, SEEK_SET); // first data byte of the only member
        std::fputc('X', f);
        std::fclose(f);
    }
    setup("[RESOURCE]\narchive=S\ndirectory=broken.zip\ninclude=*.*\ndirectory=missing.zip\ninclude=*.*\n"
          "directory=good.zip\ninclude=*.*\ndirectory=crc.zip\ninclude=*.*\ndirectory=nowhere\\\ninclude=*.*\n");
    int h = resource_open("S");
    ASSERT_NE(h, 0) << "archives that will not open are skipped";
    // Handles count from 1 and resource_sets from 0. Of the four archives named, good.zip and
    // crc.zip remain; the damage in crc.zip shows only when its member is loaded.
    EXPECT_EQ(resource_sets[h - 1].archives.size(), 2u);
    EXPECT_EQ(keys(h), "crc.txt good.txt other.txt");
    EXPECT_EQ(load(h, "good.txt"), "fine");
    EXPECT_EQ(load(h, "crc.txt"), "<null>") << "a CRC mismatch is a failed load";
}

TEST_F(ResourceSets, SlotsAndReindexing)
{
    file("d/a.txt", "a");
    setup("[RESOURCE]\narchive=S\ndirectory=d\\\ninclude=*.txt\n");
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(resource_open("S"), i);
    EXPECT_EQ(resource_open("S"), 0) << "all 16 slots are open";
    EXPECT_EQ(keys(16), "a.txt");
    file("d/b.txt", "b");
    // b.txt was written after the sets were opened. Indexing again reaches the open sets, checked
    // here at handles 3 and 16.
    resource_reindex_all();
    EXPECT_EQ(keys(3), "a.txt b.txt");
    EXPECT_EQ(load(16, "b.txt"), "b");
    resource_close_all();
    EXPECT_EQ(resource_open("s"), 1) << "the lowest free slot";
    EXPECT_EQ(resource_open("nothing"), 0);
    EXPECT_EQ(resource_open("s"), 2) << "a failed open leaves its slot free";
}

TEST_F(ResourceSets, FindOperationsWalkKeysInOrder)
{
    zip("p.zip", {{"IA1.des", ""},
                  {"ia2.DES", ""},
                  {"ia.x.des", ""},
                  {"ib.des", ""},
                  {"Z_C1.DES", ""},
                  {"z_r1.des", ""},
                  {"b", ""}});
    setup("[RESOURCE]\narchive=S\ndirectory=p.zip\ninclude=*.*\n");
    int h = resource_open("S");
    // The keys are lower-cased and in character order: '.' sorts before '1', so ia.x.des precedes
    // ia1.des. The name b has no dot, yet "*.*" takes it.
    EXPECT_EQ(keys(h), "b ia.x.des ia1.des ia2.des ib.des z_c1.des z_r1.des");
    EXPECT_EQ(keys(h, "IA*.des"), "ia1.des ia2.des");
    EXPECT_EQ(keys(h, "z_C*.DES"), "z_c1.des");
    EXPECT_EQ(resource_find_next(h), nullptr) << "stays at the end";
    EXPECT_EQ(resource_find_first(h, nullptr), nullptr);
}

TEST(ResourceWildcard, MatchRules)
{
    // A star alone takes a key with dots, but a star before a '.' ends at the first dot, so
    // "IA*.des" refuses ia.x.des. '?' needs exactly one character, the pattern must cover the
    // whole key, and "*." matches a name without a dot.
    struct Case {
        const char* pattern;
        const char* key;
        bool match;
    } cases[] = {
        {"IA*.des", "ia_demo.des", true},
        {"IA*.des", "ia.des", true},
        {"IA*.des", "ia.x.des", false},
        {"IA*.des", "ib.des", false},
        {"IA*.des", "ia.desk", false},
        {"*", "", true},
        {"*", "any.thing", true},
        {"?", "", false},
        {"a?", "a", false},
        {"a?", "ab", true},
        {"abc", "ABC", true},
        {"abc", "abcd", false},
        {"*.", "readme", true},
        {"*.", "read.me", false},
        {"*.*", "a.b", true},
        {"x*z", "xyyz", true},
        {"x*z", "xyy", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resource_wildcard_match(c.pattern, c.key), c.match) << c.pattern << " vs " << c.key;
}

TEST(ResourceSetup, ReadsOnlyFromTheCurrentDirectory)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(resource_setup_read());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open qxsetup.ini\n");
    // Written in capitals although the message above names it in lower case: the file is found
    // without regard to case.
    dir.write("QXSETUP.INI", "[RESOURCE]\narchive=x.res\ndirectory=d\\\ninclude=*.*\n");
    // Read-only for everyone, so that reading the set-up must not depend on write access.
    fs::permissions(dir / "QXSETUP.INI", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(resource_setup_read());
    ASSERT_EQ(resource_definitions.size(), 1u);
    EXPECT_EQ(resource_definitions[0].sources[0].path, (fs::current_path() / "d/").string());
    // A plain TEST has no fixture to tidy up after it, so the global list is emptied here.
    resource_definitions.clear();
}
