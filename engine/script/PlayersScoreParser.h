#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "PlayersScore" element: the multiplayer score table, made as a ZrvPlayersScore object.
class PlayersScoreParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
