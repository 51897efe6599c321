// A small skeleton in the skeleton JSON format, shared by the skeleton tests.
#pragma once

// Describes a three-bone hero with two slots, two skins, two events and three animations, held as
// one raw JSON string. Some entries leave fields out or cover less regular cases: the weapon slot
// names no attachment, idle lists its 0.5 event before its 0.0 one, attack gives hit the int 9
// over the event's own 7, and pose has zero duration.
inline constexpr const char* kHeroSkeleton = R"({
  "format": "skeleton", "version": 1, "name": "hero",
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 10},
    {"name": "arm", "parent": "body", "x": 3, "rotation": 45, "scaleX": 2}
  ],
  "slots": [
    {"name": "torso", "bone": "body", "attachment": "torso"},
    {"name": "weapon", "bone": "arm"}
  ],
  "skins": [
    {"name": "default", "attachments": {"torso": ["torso"], "weapon": ["sword"]}},
    {"name": "gold", "attachments": {"torso": ["torso_gold"], "weapon": ["axe"]}}
  ],
  "events": [
    {"name": "hit", "int": 7, "float": 0.5, "string": "slash"},
    {"name": "step"}
  ],
  "animations": [
    {"name": "idle", "duration": 1.0, "events": [{"time": 0.5, "name": "step"}, {"time": 0.0, "name": "step", "int": 1}]},
    {"name": "attack", "duration": 0.5, "events": [{"time": 0.25, "name": "hit", "int": 9}]},
    {"name": "pose", "duration": 0}
  ]
})";
