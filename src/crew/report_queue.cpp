/*
 * Holds the crew's spoken reports in a queue, keeps the checklist of three-number entries and
 * appends to the captain's log. Reports are built from the report table and appended at the tail;
 * crew_reports_step then shows them from the head, dropping each one after it is shown. The report
 * getters all read the node under the list's single cursor, so crew_report_count, which rewinds
 * it, has to come before them. The log shares no state with the lists and opens its file anew for
 * each record.
 */
#include "crew/report_queue.h"

#include "core/fatal_error.h"
#include "core/game_calendar.h"
#include "core/debug_log.h"
#include "core/working_dir.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/crew_reports.h"
#include "platform/paths.h"

#include <cstdio>
#include <filesystem>
#include <new>

namespace {

constexpr std::size_t REPORT_TEXT_LIMIT = 255;
// One byte less than the buffer size, which leaves room for the NUL.
constexpr std::size_t LOG_LINE_LIMIT = 255; // each line is formatted into 256 bytes

// Made on first use, so callers need not care whether the record already has a list. The list owns
// its reports and deletes them when they are removed.
PtrList<CrewReport>& report_list(Gamer& g)
{
    if (!g.crew_reports) g.crew_reports = std::make_unique<PtrList<CrewReport>>();
    return *g.crew_reports;
}

PtrList<ChecklistEntry>& note_list(Gamer& g)
{
    if (!g.checklist) g.checklist = std::make_unique<PtrList<ChecklistEntry>>();
    return *g.checklist;
}

bool report_code_valid(int code)
{
    return code >= 0 && code < crew_report_count;
}

void append_report(Gamer& g, CrewReport* report)
{
    // Callers allocate with nothrow new, so a failed allocation arrives here as null and meets the
    // check before it can enter the list.
    report_list(g).append(ORVAX_CHECK_ALLOC(report));
}

// Writes each line with its NUL, then the closing line of one blank; nothing when the file is not open.
void write_log_record(std::FILE* file, std::initializer_list<std::string> lines)
{
    if (!file) return;
    // Taken by value because an overlong line is cut in place.
    for (std::string line : lines) {
        if (line.size() > LOG_LINE_LIMIT) line.resize(LOG_LINE_LIMIT);
        // The extra byte is the string's own NUL, which separates the lines in the file.
        std::fwrite(line.c_str(), 1, line.size() + 1, file);
    }
    std::fwrite(" ", 1, 2, file);
    std::fflush(file);
    // The file is closed here, so a caller hands over its handle and must not use it again.
    std::fclose(file);
}

// The captain's log opened for appending; the save folder is made first when it is missing (a fresh game
// directory has none before its first save), so no entry is lost.
std::FILE* open_captains_log()
{
    std::error_code ec;
    // The error code overload keeps a failure from throwing; if the folder can't be made, opening
    // the file fails and the entry is skipped.
    std::filesystem::create_directories(path_resolve(save_path("")), ec);
    return path_fopen(captains_log_path(), "ab");
}

} // namespace

// Null texts become empty strings, since a std::string can't be built from a null pointer.
CrewReport::CrewReport(int code_, int speaker_, const char* text_, const char* voice1_, const char* voice2_)
    : code(static_cast<std::int16_t>(code_)), speaker(static_cast<std::uint8_t>(speaker_)),
      text(text_ ? text_ : ""), voice1(voice1_ ? voice1_ : ""), voice2(voice2_ ? voice2_ : "")
{
}

void CrewReport::release()
{
    code = EMPTY_REPORT_CODE;
    speaker = NO_SPEAKER;
    text.clear();
    voice1.clear();
    voice2.clear();
}

// Only the first %s is replaced, and a double percent sign gives one: "100%% %s %s" with "A"
// becomes "100% A %s". Other characters are copied as they are, so a stray percent sign can't read
// a missing argument as it would in printf.
std::string format_report_text(const char* format, const char* argument)
{
    std::string out;
    bool substituted = false;
    for (const char* p = format ? format : ""; *p && out.size() < REPORT_TEXT_LIMIT; ++p) {
        if (p[0] == '%' && p[1] == 's' && !substituted) {
            out += argument ? argument : "";
            substituted = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    // The loop tests the length only between steps, so a long argument can overshoot the limit and
    // is cut here.
    if (out.size() > REPORT_TEXT_LIMIT) out.resize(REPORT_TEXT_LIMIT);
    return out;
}

// Counting also moves the cursor to the head, and the getters and drop_crew_report depend on that
// to act on the oldest report.
int Gamer::crew_report_count()
{
    PtrList<CrewReport>& list = report_list(*this);
    list.rewind();
    return list.count();
}

int Gamer::crew_report_speaker()
{
    const CrewReport* report = report_list(*this).current();
    return report ? report->speaker : NO_SPEAKER;
}

const char* Gamer::crew_report_text()
{
    const CrewReport* report = report_list(*this).current();
    return report ? report->text_or_null() : nullptr;
}

const char* Gamer::crew_report_voice1()
{
    const CrewReport* report = report_list(*this).current();
    return report ? report->voice1_or_null() : nullptr;
}

const char* Gamer::crew_report_voice2()
{
    const CrewReport* report = report_list(*this).current();
    return report ? report->voice2_or_null() : nullptr;
}

void Gamer::drop_crew_report()
{
    report_list(*this).remove_current();
}

// A code outside the table is the caller's error: nothing is queued. A code the file did not give (or
// every code before the table is read) has no text or voice.
void Gamer::queue_crew_report(int speaker, int code)
{
    if (!report_code_valid(code)) return;
    const CrewReportDef* entry = crew_report_at(code);
    append_report(*this, new (std::nothrow) CrewReport(code, speaker, entry ? entry->text.c_str() : nullptr,
                                                       entry ? entry->voice.c_str() : nullptr, nullptr));
}

void Gamer::queue_crew_report_fmt(int speaker, int code, int format_code)
{
    if (!report_code_valid(code) || !report_code_valid(format_code)) return;
    const CrewReportDef* entry = crew_report_at(code);
    const CrewReportDef* format = crew_report_at(format_code);
    // The text of `code` fills the %s in the text of `format_code`. The voices follow the same
    // split: the entry's is the first, the format's the second.
    const std::string text = format_report_text(format ? format->text.c_str() : nullptr, entry ? entry->text.c_str() : nullptr);
    append_report(*this, new (std::nothrow) CrewReport(code, speaker, text.c_str(), entry ? entry->voice.c_str() : nullptr,
                                                       format ? format->voice.c_str() : nullptr));
}

int Gamer::checklist_has(int a, int b, int c)
{
    // The numbers are narrowed to 16 bits just as checklist_add does, so the same arguments
    // compare equal.
    const ChecklistEntry wanted{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(c)};
    for (const ChecklistEntry* entry : note_list(*this))
        if (*entry == wanted) return 1;
    return 0;
}

// Duplicates are not refused; checklist_remove takes away one match per call, so an entry added
// twice needs two removals.
void Gamer::checklist_add(int a, int b, int c)
{
    auto* entry = new (std::nothrow) ChecklistEntry{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                                    static_cast<std::int16_t>(c)};
    note_list(*this).append(ORVAX_CHECK_ALLOC(entry));
}

void Gamer::checklist_remove(int a, int b, int c)
{
    const ChecklistEntry wanted{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b), static_cast<std::int16_t>(c)};
    PtrList<ChecklistEntry>& list = note_list(*this);
    for (ChecklistEntry* entry : list) {
        if (*entry == wanted) {
            list.remove_item(entry);
            // The walk must stop here, because its iterator stood on the node just erased.
            return;
        }
    }
}

void Gamer::write_log_day_header()
{
    write_log_record(open_captains_log(), {std::string("[") + minutes_to_date_text(clock) + "]"});
}

// An entry made before the first day header starts the log, so it is not lost.
void Gamer::write_captains_log(const char* speaker_name, const char* text)
{
    write_log_record(open_captains_log(), {std::string("    ") + minutes_to_time_text(clock) + " - " + (speaker_name ? speaker_name : ""),
                            std::string("    ") + (text ? text : "")});
}

void crew_reports_step()
{
    if (!gamer) return;
    // Each test of the count rewinds the cursor, so every round starts at the head, and the loop
    // ends when the queue is empty.
    while (gamer->crew_report_count() != 0) {
        const int speaker = gamer->crew_report_speaker();
        const char* text = gamer->crew_report_text();
        const char* voice1 = gamer->crew_report_voice1();
        const char* voice2 = gamer->crew_report_voice2();
        debug_printf("msg:%d:%s:%s:%s:\n", speaker, text ? text : "", voice1 ? voice1 : "", voice2 ? voice2 : "");
        const char* const voices[2] = {voice1, voice2};
        crew_message(speaker, text, voices, 1000, 15, 0);
        // Dropped last, because the text and voices passed on above come from this report and it
        // is deleted here.
        gamer->drop_crew_report();
    }
}
