// The six framed cards of the evolution story (cell, jellyfish, fish, frog,
// ape, human) and the features that tie consecutive cards together.
#pragma once

#include <array>
#include <vector>

#include "common.h"
#include "mesh_builder.h"

namespace material::evolution {

// Features every card places on its creature, in order of importance.
inline constexpr int kAnchors = 11;
using Anchors = std::array<std::array<double, 2>, kAnchors>;

// Where card i puts its features (140 x 115 card coordinates).
const Anchors& CardAnchors(int i);
// Card i (0..5), 140 x 115, opaque.
Picture DrawCard(int i);
// The features of the morph from card a to card b.
std::vector<MeshFeature> CardFeatures(int a, int b);

}  // namespace material::evolution
