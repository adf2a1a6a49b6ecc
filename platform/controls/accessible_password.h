#pragma once

namespace platform {

// Keeps what is typed into a password box inside the program: the text changes that screen
// readers are told of carry one mask character per character, never the characters themselves
// (which a screen reader would speak as they are typed). The box's accessible text already
// shows masks or nothing; this covers its change events, for every password box from now on.
void MaskPasswordTextEvents();

}  // namespace platform
