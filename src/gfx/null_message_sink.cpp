/*
 * Hands each message to the observer as one finished string, and builds no text at all while none
 * is set.
 */
#include "gfx/null_message_sink.h"

#include <cstdarg>
#include <cstdio>
#include <string>

NullMessageSink null_message_sink;
void (*NullMessageSink::observer)(const char* text) = nullptr;

int NullMessageSink::Log(const char* text)
{
    if (observer) observer(text ? text : "");
    return 0;
}

void NullMessageSink::LogWithText(const char* text, const char* text2)
{
    // The joined string is a temporary, so the observer may use the pointer only during the call.
    if (observer) observer((std::string(text ? text : "") + (text2 ? text2 : "")).c_str());
}

void NullMessageSink::LogWithNumber(const char* text, long number)
{
    if (observer) observer((std::string(text ? text : "") + std::to_string(number)).c_str());
}

void NullMessageSink::LogFormat(const char* format, ...)
{
    if (!observer) return;
    // Longer messages are cut to 511 characters and the terminator.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    observer(line);
}
