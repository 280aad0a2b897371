// The OpenGL functions the renderer calls, loaded at run time through the window's loader (SDL's
// GL loader on the desktop): no GL library is linked and no loader library is needed.
//
// The set is what OpenGL 3.3 core and OpenGL ES 3.0 share, so one renderer and one shader source
// serve the desktop and the web. Functions are called as gl.Clear(...),
// gl.DrawElementsInstanced(...).
#pragma once

// Declares a table of GL entry points that starts out null and is filled by asking a loader for
// each function by name. One macro list drives both halves: Functions expands it to declare its
// pointers, and Load expands it again to fetch them, so the two cannot drift apart. Load has to
// succeed before the pointers are called. Setting the prototype switch to 0 ahead of the include
// makes gl3.h leave out its own function declarations, so a direct glClear call fails to compile
// instead of asking for a library at link time.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace platform::gl {

// Which dialect the context speaks; it only changes the first lines of every shader.
enum class Flavor { Desktop33, Es30 };

// Returns the address of a GL function by name (SDL_GL_GetProcAddress), or null.
using ProcLoader = void* (*)(const char* name);

// Each row gives a pointer type from gl3.h, the member's name and the name handed to the loader; X
// is the macro the user of the list passes in. In Load, the Clear row sets Clear to
// loader("glClear") cast to PFNGLCLEARPROC and then tests it for null. Every row is therefore
// required: one function the loader cannot find fails the whole load, so an optional function does
// not belong here. Type and string must name the same function, because the cast hides a mismatch.
// Every line but the last needs its backslash.
#define BARRAGE_GL_FUNCTIONS(X)                                                             \
  X(PFNGLGETSTRINGPROC, GetString, "glGetString")                                           \
  X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")                                     \
  X(PFNGLGETERRORPROC, GetError, "glGetError")                                              \
  X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                                              \
  X(PFNGLSCISSORPROC, Scissor, "glScissor")                                                 \
  X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                                        \
  X(PFNGLCLEARPROC, Clear, "glClear")                                                       \
  X(PFNGLENABLEPROC, Enable, "glEnable")                                                    \
  X(PFNGLDISABLEPROC, Disable, "glDisable")                                                 \
  X(PFNGLBLENDFUNCPROC, BlendFunc, "glBlendFunc")                                           \
  X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                                           \
  X(PFNGLDEPTHFUNCPROC, DepthFunc, "glDepthFunc")                                           \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, "glPolygonOffset")                               \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers, "glDrawBuffers")                                     \
  X(PFNGLREADBUFFERPROC, ReadBuffer, "glReadBuffer")                                        \
  X(PFNGLCOLORMASKPROC, ColorMask, "glColorMask")                                           \
  X(PFNGLCULLFACEPROC, CullFace, "glCullFace")                                              \
  X(PFNGLFRONTFACEPROC, FrontFace, "glFrontFace")                                           \
  X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")                                     \
  X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                                        \
  X(PFNGLFINISHPROC, Finish, "glFinish")                                                    \
  X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                                        \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                               \
  X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                                        \
  X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                                        \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")                               \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")                         \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")                \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")                         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray") \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")             \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, "glVertexAttribDivisor")             \
  X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                                  \
  X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                                  \
  X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                               \
  X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                                     \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")                      \
  X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                                  \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                               \
  X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                                  \
  X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                                     \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                                  \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")                   \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                               \
  X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                                        \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")                \
  X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                           \
  X(PFNGLUNIFORM1FPROC, Uniform1f, "glUniform1f")                                           \
  X(PFNGLUNIFORM2FPROC, Uniform2f, "glUniform2f")                                           \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv, "glUniform3fv")                                        \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv, "glUniform4fv")                                        \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, "glUniformMatrix4fv")                      \
  X(PFNGLDRAWARRAYSPROC, DrawArrays, "glDrawArrays")                                        \
  X(PFNGLDRAWELEMENTSPROC, DrawElements, "glDrawElements")                                  \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, "glDrawElementsInstanced")       \
  X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")                                     \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")                            \
  X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")                                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                               \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                                        \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, "glTexSubImage2D")                               \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")                               \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, "glGenerateMipmap")                            \
  X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D, "glCopyTexSubImage2D")                   \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")                         \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")                \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")                         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, "glFramebufferRenderbuffer") \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D")          \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus")    \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, "glGenRenderbuffers")                      \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, "glDeleteRenderbuffers")             \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, "glBindRenderbuffer")                      \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample,                \
    "glRenderbufferStorageMultisample")                                                     \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer")

// Holds one pointer per row of the list. Load goes through the rows from top to bottom and stops
// at the first null answer, so after a failed first load the rows above the missing one are set,
// while it and the rows below are still null. A null loader is refused before any row is touched.
// GlRenderer's destructor relies on this when it tests DeleteBuffers.
struct Functions {
// Turns a row into a member: the Viewport row becomes PFNGLVIEWPORTPROC Viewport = nullptr. The GL
// name goes unused in this expansion, but the parameter must stay, because the list passes three
// arguments to whichever macro it is given. Without the initialiser an entry that was not loaded
// would hold an indeterminate value and could not be tested.
#define BARRAGE_GL_DECLARE(type, member, name) type member = nullptr;
  // The helper macro is undefined right after this use so that it does not leak into the files
  // including this header, while the list itself stays defined because GlApi.cpp expands it a
  // second time. Adding or moving a row changes the struct's layout, so everything that includes
  // it must be rebuilt.
  BARRAGE_GL_FUNCTIONS(BARRAGE_GL_DECLARE)
#undef BARRAGE_GL_DECLARE

  // Fills every entry through `loader`; false with the first missing name in `error`.
  bool Load(ProcLoader loader, std::string& error);
};

}  // namespace platform::gl
