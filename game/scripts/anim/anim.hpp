#pragma once
// The tween library: delay, lerp, sequence, parallel, loop and the easing curves, and the
// wrapper of the engine's own animation objects (cpp_anim), which no screen uses. The tween
// queue is a module of its own (game/scripts/anim/queue.hpp) that its users include themselves.
// The library owns no clock: a screen keeps its tweens and updates them from its own per-frame
// update with the frame's elapsed seconds.

#include "game/scripts/anim/bezier.hpp"
#include "game/scripts/anim/cpp_anim.hpp"
#include "game/scripts/anim/delay.hpp"
#include "game/scripts/anim/easing.hpp"
#include "game/scripts/anim/lerp.hpp"
#include "game/scripts/anim/loop.hpp"
#include "game/scripts/anim/parallel.hpp"
#include "game/scripts/anim/sequence.hpp"
#include "game/scripts/anim/tween.hpp"
