// Fuzz target: the rooms of the commander save file (ShipLocation::load) followed by link triples
// (9998, room id, neighbour id), then the graph searches over whatever graph the links make; and, for
// an input of the commander record's size, the record's image read and written back.
#include "platform/byte_reader.h"
#include "crew/gamer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    if (size == GAMER_IMAGE_SIZE) {
        static Gamer* record = new Gamer;
        if (record->read_image(input)) {
            const std::vector<std::uint8_t> again = record->write_image();
            if (again.size() != size) std::abort();
        }
        return 0;
    }

    ByteReader in(input);
    std::vector<std::unique_ptr<ShipLocation>> rooms;
    while (rooms.size() < SHIP_LOCATION_COUNT && in.remaining() > 0) {
        auto room = std::make_unique<ShipLocation>();
        const size_t at = in.pos();
        if (!room->load(in)) {
            // Not a room: rewind and read the rest as links.
            in = ByteReader(input);
            in.seek(at);
            break;
        }
        rooms.push_back(std::move(room));
    }
    while (in.remaining() >= 6) {
        if (in.i16() != 9998) break;
        const int a = in.i16();
        const int b = in.i16();
        if (a < 0 || b < 0 || a >= static_cast<int>(rooms.size()) || b >= static_cast<int>(rooms.size())) continue;
        rooms[a]->link(rooms[b].get());
    }
    if (rooms.empty()) return 0;

    ShipLocation* start = rooms[0].get();
    for (int target : {0, 1, 17, 108, -1}) {
        (void)start->find_room(target);
        (void)start->next_hop(target);
        (void)start->find_system_room(target);
        (void)start->find_person_room(target);
    }
    (void)start->find_room_with_flags(ROOM_MEDICAL);
    (void)start->best_neighbour();
    start->kill_everyone(start->id);
    return 0;
}
