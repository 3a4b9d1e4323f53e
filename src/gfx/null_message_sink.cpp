#include "gfx/null_message_sink.h"

NullMessageSink null_message_sink;

int NullMessageSink::Log(const char*)
{
    return 0;
}

void NullMessageSink::LogWithText(const char*, const char*) {}

void NullMessageSink::LogWithNumber(const char*, long) {}

void NullMessageSink::LogFormat(const char*, ...) {}
