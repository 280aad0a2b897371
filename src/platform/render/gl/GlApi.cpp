// Loading the GL function table.
#include "platform/render/gl/GlApi.h"

namespace platform::gl {

bool Functions::Load(ProcLoader loader, std::string& error) {
  if (!loader) {
    error = "no GL loader";
    return false;
  }
// NOLINTBEGIN(bugprone-macro-parentheses): a type and an lvalue, which parentheses would break
#define BARRAGE_GL_LOAD(type, member, name)               \
  member = reinterpret_cast<type>(loader(name));          \
  if (!member) {                                          \
    error = std::string("the GL context has no ") + name; \
    return false;                                         \
  }
  // NOLINTEND(bugprone-macro-parentheses)
  BARRAGE_GL_FUNCTIONS(BARRAGE_GL_LOAD)
#undef BARRAGE_GL_LOAD
  return true;
}

}  // namespace platform::gl
