/*
 * Defines the answer captions declared in Collision.h; each caption's position in its array is
 * that answer's place in the question.
 */
#include "gis/Collision.h"

namespace {

using S = QString;

}  // namespace

const std::array<QString, 3> CollisionOverwriteSkipInsertCaptions
    = {S("Přepsat"), S("Přeskočit"), S("Přidat")};
const std::array<QString, 2> CollisionDeleteKeepCaptions = {S("Smazat"), S("Nechat")};
const std::array<QString, 3> CollisionOverwriteSkipRenameCaptions
    = {S("Přepsat"), S("Přeskočit"), S("Přejmenovat")};
const std::array<QString, 2> CollisionAttachSkipCaptions = {S("Připojit"), S("Přeskočit")};
const std::array<QString, 2> CollisionCopySkipCaptions = {S("Zkopírovat"), S("Přeskočit")};
