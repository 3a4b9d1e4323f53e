/*
 * Keeps the two stores behind the placeholders: a log of calls, filled only while
 * pending_recording is set, and scripted replies looked up by key whether or not recording is on.
 * Both are built on first use and are shared without locking.
 */
#include "pending/pending.h"

#include "core/fatal_error.h"
#include "core/debug_log.h"

#include <new>
#include <map>

bool pending_recording = false;

std::vector<PendingCall>& pending_calls()
{
    static std::vector<PendingCall> calls;
    return calls;
}

void pending_record(const char* name, const void* object, const void* other, std::int64_t value, const char* text)
{
    if (!pending_recording) return;
    // A null text is stored as an empty string, since std::string must not be built from null.
    pending_calls().push_back({name, object, other, value, text ? text : ""});
}

namespace {

struct Answers {
    std::vector<std::int64_t> values;
    std::size_t next = 0;
};

std::map<std::string, Answers>& answer_table()
{
    static std::map<std::string, Answers> table;
    return table;
}

} // namespace

std::int64_t pending_answer(const std::string& key, std::int64_t fallback)
{
    auto found = answer_table().find(key);
    // An empty list counts as unset, which also keeps the index below in range.
    if (found == answer_table().end() || found->second.values.empty()) return fallback;
    Answers& a = found->second;
    const std::int64_t value = a.values[a.next];
    // The index stops at the last entry: answers 4 and 7 come out as 4, 7, 7 and so on.
    if (a.next + 1 < a.values.size()) ++a.next;
    return value;
}

void pending_set_answers(const std::string& key, std::vector<std::int64_t> answers)
{
    answer_table()[key] = Answers{std::move(answers), 0};
}

void pending_answers_clear()
{
    answer_table().clear();
}
