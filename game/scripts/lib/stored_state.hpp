#pragma once
// A module's state kept in one stored file (engine/core/stored_file.hpp) as a table dump, read
// as data and never run, once, when the module loads: the receipt queues of the platform stores
// and the equipment view state keep theirs so.
//
// `load_stored_state(file, then, take)`:
// - no file, or one that is empty or holds only blanks (space, tab, line breaks): `empty`, with
//   no log line; the owner starts with an empty state and its next change writes the file;
// - a table dump that `take` accepts: `taken` (`take` has kept what it read);
// - anything else (a file over the bound, a folder or a link in its place, a torn or garbled
//   dump, a table `take` refuses, giving its reason in `why`): `set_aside`; the file store moves
//   it aside (renamed, never rewritten or removed) with one error line "<owner>: <path> cannot
//   be read (<why>); moved aside to <copy>, <then>", and the owner starts empty.
// `writable` is false only while something that could not be taken is still in the file's
// place (it could not even be moved aside): the owner then keeps its state in memory and never
// writes over it.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/stored_file.hpp"
#include "engine/core/value.hpp"

namespace velmora2 {

enum class stored_state_outcome { empty, taken, set_aside };

struct stored_state_load {
    stored_state_outcome outcome = stored_state_outcome::empty;
    bool writable = true;
};

// Keeps what it reads of the stored table and answers true, or answers false with the reason
// in `why` for a table its owner may not hold.
using stored_state_reader = std::function<bool(const util::value& stored, std::string& why)>;

stored_state_load load_stored_state(const engine::stored_file& file, std::string_view then,
                                    const stored_state_reader& take);

}  // namespace velmora2
