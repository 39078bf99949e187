// MidiPlayer: plays one standard MIDI file through the MIDI stream service.
#pragma once

class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;
};
