# The voice-pack test reads the packs the build makes.
if(TARGET game_voice_packs_test AND TARGET voicepacks)
  add_dependencies(game_voice_packs_test voicepacks)
endif()
