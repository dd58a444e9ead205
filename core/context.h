// The one context of a run: the platform services and the shared records of
// the program. main creates it, every test creates a fresh one, and every
// operation takes it as its first argument. Each record is changed only by
// the module that owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/config_record.h"
#include "core/error_state.h"
#include "core/graphics_card.h"
#include "core/link_state.h"
#include "core/screen_state.h"
#include "core/survey_state.h"
#include "core/tone_state.h"
#include "platform/screen/cell_screen.h"
#include "platform/event_pump.h"
#include "platform/screen/graphics.h"
#include "platform/platform.h"

namespace vtx {

struct Context {
  explicit Context(Platform& p);
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Platform& platform;
  EventPump pump;
  CellScreen text;      // the text screen (ui/text_screen)
  Graphics graphics;    // the graphics screen (platform/screen/graphics)
  ScreenState screen;   // ui/
  ToneState tones;      // ui/sound
  ErrorState error;     // core/error_handler
  AlertDisplay alerts;  // how core/error_handler shows a failure: attached by ui/ at start-up
  ConfigRecord config;  // core/config
  LinkState link;       // link/
  SurveyState survey;   // operate/survey; its file set by app/main
  GraphicsCard GraphicsAdapter = GraphicsCard::None;        // app/startup (DetectGraphicsAdapter), fixed at start-up
  NoGraphicsCause WhyNoGraphics = NoGraphicsCause::Untold;  // app/main, from the terminal and VTX_ADAPTER
  bool Utf8 = true;                                         // the terminal shows Unicode glyphs
  std::int64_t LiveSeq = 0;                                 // operate/live_out: the seq of the latest live message
  std::int64_t AlarmKeyCommands = 0;                        // operate/alarm_keys: commands the F5/F6 routines have sent
};

}  // namespace vtx
