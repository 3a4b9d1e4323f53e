#pragma once
#include <cstdint>

#include "crew/crew_messages.h"

// Key codes: the set-1 scan code of the key, plus 100 while Shift is held, 200 while Alt is held and
// 400 while Ctrl is held; 0 means no key. Menus, the HUD and the controller hat issue commands by
// pushing codes into the key ring, which is read before the keyboard.

// A ring of 10 codes with its count; the count, not the positions, tells when it is full.
struct KeyRing {
    int codes[10] = {};
    int count = 0;
    int read = 0;
    int write = 0;
};
extern KeyRing key_ring;

// Empties the key ring and discards every waiting keyboard event.
void keyboard_open();
// The next key code: a pushed code first, then the keyboard's next key with the modifiers held now or
// when it was queued; 0 when none is waiting.
int next_key();
// Appends a code to the key ring: 1, or 0 (the code dropped) when 10 codes are waiting.
int push_key(int code);
// Discards every pending key.
void flush_keys();
// True while the key with this bare scan code (no modifier hundreds) is held and the game may see it:
// never while the main window lacks the keyboard focus, and only Ctrl (29), left Shift (42) and Alt
// (56) while the orders menu of the target takes the keys. With Num Lock on, a digit key of the keypad
// tapped since the last read counts once.
bool key_down(int scan_code);
// True while the Num Lock key itself is held, as key_down tells it: the Pause key, whose code shares its
// scan code as an extended key, is not it.
bool num_lock_key_down();

// The orders menu of the target and the yes/no questions take the keys before the key commands:
// `entry_mode` is 0 when no such mode is on (11 open the orders menu on the next key, 12 the menu is
// open, 13 the target cannot be ordered), `question_kind` the kind of the question being shown (0 none),
// which the message display sets when a question becomes its current message.
extern int entry_mode;
inline int& question_kind = pending_prompt;
// The passes of the pause question; its second pass waits for a key.
extern int pause_passes;
// Set by a digit key command or an order of the orders menu: the on-foot bindings stay quiet while a
// digit key is held.
extern std::uint8_t digit_hold;
// Hands the code (0 included) to the orders menu or the question when one of them is waiting for a key,
// and answers true then: the key commands read no more keys in this frame.
bool key_intercept(int code);
// Takes one code in the current text-entry mode or question.
int entry_mode_key(int code);
// Takes the question being shown back without an answer: its message goes at the next step, no
// question kind is waiting any more and the player's target is cleared (the question was about it).
void question_withdraw();
