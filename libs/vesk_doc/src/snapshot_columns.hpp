#pragma once

// The layout of a snapshot block:
//   format byte, actor table (count, 16 bytes each), change count, heads (count, 32 bytes each),
//   column count, then each column as (length, bytes): the IntColumns below in this order,
//   then the raw bytes of map keys and of strings (string values and inserted text).
// Changes follow each other in topological order; a dependency is the distance back to it.

#include <cstddef>
#include <cstdint>

namespace vesk_doc::snapshot {

constexpr std::uint8_t FORMAT = 1;
/// How many changes, operations, preds and runs a snapshot may hold per byte. Real snapshots
/// hold about one change per byte; the bound keeps a hostile one from looping for ages.
constexpr std::size_t ITEMS_PER_BYTE = 64;

enum Column : std::size_t {
    ChangeActor,
    StartOp,
    DepCount,
    DepDistance,
    OpCount,
    OpTag,
    ObjectCounter,
    ObjectActor,
    KeyLength,
    PredCount,
    PredCounter,
    PredActor,
    AfterCounter,
    AfterActor,
    ValueTag,
    ValueInt,
    StringLength,
    RunCount,
    RunCounter,
    RunActor,
    RunLength,
    INT_COLUMNS,
};
constexpr std::size_t COLUMN_COUNT = INT_COLUMNS + 2;

enum class OpCode : std::uint64_t { Put = 0, Insert = 1, InsertText = 2, Delete = 3 };
/// Values; NewObject + ObjKind for the three object kinds.
enum class ValueCode : std::uint64_t { String = 0, Int = 1, Uint = 2, False = 3, True = 4, NewObject = 5 };

} // namespace vesk_doc::snapshot
