/*
 * Remembers which person each script key brought aboard, in three singly linked lists of key and
 * roster index. Adding first asks the commander record for a post and lists the pair only when
 * somebody came aboard; removing vacates the post and unlinks the node. Clearing and loading
 * change the lists alone and leave the roster's posts as they are.
 */
#include "world/visitors.h"

#include "core/fatal_error.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "platform/byte_reader.h"

#include <new>
#include <strings.h>
#include <vector>

namespace {

VisitorNode* lists[VISITOR_LIST_COUNT] = {};

constexpr int guest_posts = 40;
constexpr int first_guest = 117;

// Compares the name with the roster entries 117 to 156, the forty guest posts, ignoring case.
bool guest_aboard_named(const char* name)
{
    for (int i = 0; i < guest_posts; ++i) {
        char buffer[32];
        if (strcasecmp(roster_name(buffer, first_guest + i), name) == 0) return true;
    }
    return false;
}

void push(int list, int key, int roster)
{
    auto* node = new (std::nothrow) VisitorNode;
    if (!node) out_of_memory("VISITOR", __LINE__);
    // Both numbers are cut to 16 bits: a key of 70000 is stored as 4464. visitor_remove cuts its
    // arguments the same way, so the same key still matches.
    node->key = static_cast<std::int16_t>(key);
    node->roster = static_cast<std::int16_t>(roster);
    node->next = lists[list];
    lists[list] = node;
}

void free_list(VisitorNode*& head)
{
    while (head) {
        VisitorNode* next = head->next;
        delete head;
        head = next;
    }
}

} // namespace

const VisitorNode* visitor_list(int list)
{
    return list >= 0 && list < VISITOR_LIST_COUNT ? lists[list] : nullptr;
}

int visitor_add(int list, int key, int place, const char* name)
{
    if (list < 0 || list >= VISITOR_LIST_COUNT || !gamer) return 0;
    int roster = ROSTER_NOBODY;
    switch (list) {
    case VISITOR_GUESTS:
        // The name is tested before the key's earlier person is sent away, so a refused guest
        // leaves that person aboard.
        if (name && *name && guest_aboard_named(name)) return 0;
        visitor_remove(list, key, -1);
        roster = gamer->take_aboard_guests(name, place);
        break;
    case VISITOR_PRISONERS:
        visitor_remove(list, key, -1);
        roster = gamer->take_aboard_prisoners(place);
        break;
    default:
        visitor_remove(list, key, -1);
        roster = gamer->take_aboard_intruders(place);
        break;
    }
    // The key's earlier person is already gone here, even when nobody new came aboard.
    if (roster == ROSTER_NOBODY) return 0;
    push(list, key, roster);
    return 1;
}

int visitor_remove(int list, int key, int roster)
{
    if (list < 0 || list >= VISITOR_LIST_COUNT) return 0;
    const auto k = static_cast<std::int16_t>(key);
    const auto r = static_cast<std::int16_t>(roster);
    // `link` is the address of the pointer that leads to the node, so the head and a middle node
    // are unlinked alike.
    for (VisitorNode** link = &lists[list]; *link; link = &(*link)->next) {
        VisitorNode* node = *link;
        // Either match is enough: key 5 with roster 120 removes a node of key 9 and roster 120 if
        // it comes first.
        if (node->key != k && node->roster != r) continue;
        if (gamer) {
            if (list == VISITOR_GUESTS)
                gamer->vacate_guest_post(node->roster);
            else if (list == VISITOR_PRISONERS)
                gamer->vacate_prisoner_post(node->roster);
            else
                gamer->vacate_intruder_post(node->roster);
        }
        *link = node->next;
        delete node;
        return 1;
    }
    return 0;
}

void visitor_clear_all()
{
    for (VisitorNode*& head : lists) free_list(head);
}

void visitor_save_all(ByteWriter& file)
{
    for (const VisitorNode* head : lists) {
        std::uint16_t count = 0;
        for (const VisitorNode* n = head; n && count < 0xffff; n = n->next) ++count;
        file.u16(count);
        const VisitorNode* n = head;
        for (std::uint16_t i = 0; i < count; ++i, n = n->next) {
            file.i16(n->key);
            file.i16(n->roster);
        }
    }
}

bool visitor_load_all(ByteReader& file)
{
    struct Pair {
        std::int16_t key;
        std::int16_t roster;
    };
    // All three lists are read before any is changed, so damaged data leaves them as they were.
    std::vector<Pair> read[VISITOR_LIST_COUNT];
    bool rebuild[VISITOR_LIST_COUNT] = {};
    for (int list = 0; list < VISITOR_LIST_COUNT; ++list) {
        const std::uint16_t count = file.u16();
        // A pair takes four bytes: with 10 bytes left a count of 2 passes and 3 fails.
        if (!file.ok() || file.remaining() / 4 < count) return false;
        // Taken from the stored count, not the pairs kept: a list whose pairs are all dropped
        // below still ends up empty.
        rebuild[list] = count != 0;
        for (std::uint16_t i = 0; i < count; ++i) {
            // Braces evaluate from left to right, so the key is read before the roster index, as
            // they were written.
            const Pair pair{file.i16(), file.i16()};
            if (pair.roster >= 0 && pair.roster < ROSTER_SIZE) read[list].push_back(pair);
        }
    }
    for (int list = 0; list < VISITOR_LIST_COUNT; ++list) {
        if (!rebuild[list]) continue;
        free_list(lists[list]);
        // Pushing at the head: the last pair first keeps the file's order.
        for (auto p = read[list].rbegin(); p != read[list].rend(); ++p) push(list, p->key, p->roster);
    }
    return true;
}
