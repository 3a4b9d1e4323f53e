#pragma once
// Choosing the player's target (hud_target of the player's record); every routine that finds one also
// points camera_target at it unless the fleet-command view (mode 32) is shown.

// Steps through the radar contact list: mode 0 keep (a target no longer listed is dropped unless held),
// 1 previous, 2 next, 3 previous of another kind, 4 next of another kind.
void select_contact(int mode);
// The contact with the smallest angle off the nose; nothing at 90 degrees or more.
void select_contact_ahead();
// The object of the player's region that the player touches, closest to the nose: 0 none, 1 a craft
// or fleet craft, 2 a supply platform, 3 a jump-drive object.
int select_object_ahead();
// The nearest contact that meets the flag conditions: 1 when a target was set (else it stays).
// 0x01 measure from the target, 0x02 only objects targeting the reference, 0x08 missiles the player
// launched, 0x10 missiles, 0x20 objects readying a missile against the player, 0x40 skip kind 2.
int select_nearest_craft(int flags);
