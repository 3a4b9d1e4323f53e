#pragma once
#include <filesystem>

// Builds the binary definition data from the readable sources in content/definitions/: "objdefs.dat",
// "connect.dat" and "objclass.dat" are written into `data_dir`. False, with the reason on standard
// error, when a source is wrong or a file cannot be written.
bool build_definition_data(const std::filesystem::path& content, const std::filesystem::path& data_dir);

// A staging copy of content/game/ with the built definition files added to the main resource set's
// archive folder (data/reslib1.zip/), so that the builder packs them like any other content. The copy
// is removed when the stage goes.
class DefinitionStage {
  public:
    explicit DefinitionStage(const std::filesystem::path& content);
    ~DefinitionStage();
    DefinitionStage(const DefinitionStage&) = delete;
    DefinitionStage& operator=(const DefinitionStage&) = delete;

    bool ok() const { return ok_; }
    const std::filesystem::path& tree() const { return tree_; }

  private:
    std::filesystem::path root_;
    std::filesystem::path tree_;
    bool ok_ = false;
};
