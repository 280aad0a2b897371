// A transient message: shows a text for 2 s, then plays its closing animation "msgEnd" and is
// gone 1 s later. GameCenterManager.msgShow places a fresh copy of the message template and
// calls `msg` on it.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace platform {
class Text;
class Animator;
}  // namespace platform

namespace barrage {

class msgText : public platform::Component {
 public:
  platform::Handle<platform::Text> backText;  // the backing copy, in its own colour
  platform::Handle<platform::Text> showText;  // the front label, in the message's colour

  // Shows `str` with the front label in `color`; the message ends 2 s later.
  void msg(const std::string& str, const platform::Color& color);
  // The closing animation, then the message's removal 1 s later.
  void OnEnd();

  static void Describe(platform::ClassBuilder<msgText>& c);
};

}  // namespace barrage
