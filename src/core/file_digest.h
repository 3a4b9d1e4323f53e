#pragma once
#include <cstddef>
#include <cstdio>

// Authenticity digest lines. Definition, language and save files begin with a line of 32 hexadecimal
// digits and a line feed: the MD5 of the salt followed by the rest of the file (the body). Writers
// stamp a file after writing it; readers verify the line before parsing and refuse a file that fails.

// The salt, never written to a file. Files stamped with one salt verify only with the same salt, so
// the game and orvax-tool share this one definition.
inline constexpr char md5_salt[] = "ORVAX-DIGEST-0324";
inline constexpr std::size_t md5_salt_size = sizeof md5_salt - 1;
static_assert(md5_salt_size == 17);

// Length of the digest line: 32 digits and a line feed.
inline constexpr int md5_line_size = 33;

// The digest computed last: 32 upper-case digits and a NUL. The next digest overwrites it.
extern char md5_digest_text[33];

// The MD5 of the salt followed by `size` body bytes, as upper-case digits into md5_digest_text.
const char* md5_digest_of_body(const void* body, std::size_t size);

// Puts the digest line in front of the content of a stream open for reading and writing in binary
// mode (the content grows by 33 bytes). Returns md5_digest_text, or null when the stream cannot be
// read or written. Stamping does not look for an existing line: a stamped file gets a second one.
const char* md5_stamp_stream(std::FILE* stream);

// Stamps a file in place. The new content replaces the file in one step (written beside it and
// renamed), so a failure leaves the old file whole. False when the file cannot be read or written;
// nothing is written then. md5_digest_text holds the digest afterwards.
bool md5_stamp_file(const char* path);

// Verifies the digest line of a stream positioned at its start. Returns the offset of the body (33),
// or -1 for a missing, malformed or non-matching line. Digits are compared without regard to case;
// any other byte in the line (a blank, a carriage return) fails. Leaves the stream anywhere.
int md5_verify_stream(std::FILE* stream);

// The same over the bytes of a file in memory.
int md5_verify_buffer(const void* data, std::size_t size);
