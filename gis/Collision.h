#pragma once
#include <QString>

#include <array>
#include <cstdint>

// The answers to a collision of objects, files or records during a copy or an import.

// clang-format off
enum TCollisionSolution : std::uint8_t {
    csNone, csAbort, csOverwrite, csSkip, csInsert, csOverwriteAll, csSkipAll, csInsertAll
};
enum TTriStateCollision : std::uint8_t {
    gcsRequest, gcsOverwriteAll, gcsSkipAll, gcsInsertAll
};
// clang-format on
// The first three values of TTriStateCollision.
using TTwoStateCollision = TTriStateCollision;
inline constexpr TTwoStateCollision TwoStateCollisionLast = gcsSkipAll;

// Answer captions of the collision questions.
extern const std::array<QString, 3> CollisionOverwriteSkipInsertCaptions;
extern const std::array<QString, 2> CollisionDeleteKeepCaptions;
extern const std::array<QString, 3> CollisionOverwriteSkipRenameCaptions;
extern const std::array<QString, 2> CollisionAttachSkipCaptions;
extern const std::array<QString, 2> CollisionCopySkipCaptions;
