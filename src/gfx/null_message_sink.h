#pragma once

// Where the graphics and model code sends its diagnostic texts. Every operation drops the message: the
// texts exist to mark the failure paths in the code, not to be seen.
class NullMessageSink {
  public:
    static int Log(const char* text);
    static void LogWithText(const char* text, const char* text2);
    static void LogWithNumber(const char* text, long number);
    static void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Sees each message as one text when set (tools and tests); null when nobody watches.
    static void (*observer)(const char* text);
};

// The one sink of the process.
extern NullMessageSink null_message_sink;
