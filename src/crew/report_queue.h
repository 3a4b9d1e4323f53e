#pragma once
#include <cstdint>
#include <string>

// The crew's numbered reports waiting to be said (the commander record's `crew_reports`), and the
// checklist of reports already given (`checklist`), which the reporting code uses to say a lasting
// condition once and to withdraw the note when it ends.

constexpr int EMPTY_REPORT_CODE = 9999;
constexpr int NO_SPEAKER = 255;

// One queued report; it owns its texts. An empty text is kept as none.
struct CrewReport {
    CrewReport() = default;
    CrewReport(int code, int speaker, const char* text, const char* voice1, const char* voice2);
    // The texts go and the record is empty again.
    void release();
    const char* text_or_null() const { return text.empty() ? nullptr : text.c_str(); }
    const char* voice1_or_null() const { return voice1.empty() ? nullptr : voice1.c_str(); }
    const char* voice2_or_null() const { return voice2.empty() ? nullptr : voice2.c_str(); }

    std::int16_t code = EMPTY_REPORT_CODE;
    std::uint8_t speaker = NO_SPEAKER;
    std::string text;
    std::string voice1;
    std::string voice2;
};

// A note of the checklist: a report code (or another code of the caller's) and two qualifiers.
struct ChecklistEntry {
    std::int16_t a = 0, b = 0, c = 0;
    bool operator==(const ChecklistEntry&) const = default;
};

// A format text with its one argument: the first "%s" takes the argument, "%%" gives '%', and any
// other '%' sequence is copied as it stands; the result is cut at 255 characters.
std::string format_report_text(const char* format, const char* argument);

// The per-frame drain: every waiting report, oldest first, goes to crew_message (1000 ms, colour 15)
// and is dropped. Nothing without a commander record.
void crew_reports_step();
