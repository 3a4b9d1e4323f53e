#pragma once
#include <cstdint>

// Who the mission scripts brought aboard the capital ship: three lists (0 guests, 1 prisoners,
// 2 intruders) of the script's key and the roster index of the person it brought, so that a script
// can send the person away again by its key. The people live in the commander record's roster; the
// lists only remember them. Nodes are pushed at the head.

class ByteReader;
class ByteWriter;

constexpr int VISITOR_LIST_COUNT = 3;
enum : int { VISITOR_GUESTS = 0, VISITOR_PRISONERS = 1, VISITOR_INTRUDERS = 2 };

struct VisitorNode {
    VisitorNode* next = nullptr;
    std::int16_t key = 0;
    std::int16_t roster = 0;
};

// The head of list 0..2, null for an empty list or another number.
const VisitorNode* visitor_list(int list);

// Takes a person aboard for the key: 1 when someone came aboard, else 0. A guest of a name that a
// guest post already holds (ignoring case) is refused; a key already listed first sends its earlier
// person away. `place` goes to the commander record with the person.
int visitor_add(int list, int key, int place, const char* name);
// Sends away the first person of the list whose key or roster index matches (as int16): 1 when one
// was listed, else 0.
int visitor_remove(int list, int key, int roster);
// Forgets every node of the three lists; the roster is not touched.
void visitor_clear_all();

// The lists' part of the saved game: for each list a uint16 count and as many pairs of key and roster
// index, in list order.
void visitor_save_all(ByteWriter& file);
// Reads what visitor_save_all wrote. A count of 0 keeps that list; another count rebuilds it. False,
// with no list changed, when the data cannot hold the counts it gives; a pair whose roster index lies
// outside the roster is dropped.
bool visitor_load_all(ByteReader& file);
