// The engine's registration list: a class, a folder or a system that is not named here does not
// exist for content, scripts or the frame.
#include "platform/EngineTypes.h"

#include <memory>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/Backend.h"
#include "platform/backend/sdl/DesktopKeys.h"
#include "platform/content/AssetLoaders.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/System.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/RenderSystem.h"
#include "platform/services/ServiceHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebBackend.h"
#else
#include "platform/backend/sdl/SdlBackend.h"
#endif

namespace platform {
namespace {

// Component classes, under the names content writes.
void RegisterEngineClasses() {
  ClassRegistry::Register<Animator>("Animator");
  ClassRegistry::Register<AudioSource>("AudioSource");
  ClassRegistry::Register<BoxCollider>("BoxCollider");
  ClassRegistry::Register<SphereCollider>("SphereCollider");
  ClassRegistry::Register<CapsuleCollider>("CapsuleCollider");
  ClassRegistry::Register<MeshCollider>("MeshCollider");
  ClassRegistry::Register<CharacterController>("CharacterController");
  ClassRegistry::Register<Rigidbody>("Rigidbody");
  ClassRegistry::Register<Camera>("Camera");
  ClassRegistry::Register<Light>("Light");
  ClassRegistry::Register<MeshFilter>("MeshFilter");
  ClassRegistry::Register<MeshRenderer>("MeshRenderer");
  ClassRegistry::Register<ParticleSystem>("ParticleSystem");
  ClassRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer");
  ClassRegistry::Register<RenderSettings>("RenderSettings");
  ClassRegistry::Register<RectTransform>("RectTransform");
  ClassRegistry::Register<CanvasAnchors>("CanvasAnchors");
  ClassRegistry::Register<Canvas>("Canvas");
  ClassRegistry::Register<Image>("Image");
  ClassRegistry::Register<Text>("Text");
  ClassRegistry::Register<Button>("Button");
  ClassRegistry::Register<EventTrigger>("EventTrigger");
  ClassRegistry::Register<Scrollbar>("Scrollbar");
  ClassRegistry::Register<RowLayout>("RowLayout");
  ClassRegistry::Register<LoadingIndicator>("LoadingIndicator");
}

// Asset folders of content/ (loaded in folder-name order, whatever the order here), and the
// assets the engine makes itself.
void RegisterEngineAssets() {
  RegisterAssetLoader("clips", LoadAnimationClip);
  RegisterAssetLoader("controllers", LoadAnimatorController);
  RegisterAssetLoader("fonts", LoadFontFile);
  RegisterAssetLoader("materials", LoadMaterialFile);
  RegisterAssetLoader("sounds", LoadSound);
  RegisterProceduralMeshes();
}

// The systems, in the order every phase of the frame calls them.
void RegisterEngineSystems() {
  RegisterSystem<InputSystem>();       // keys and pointers first: the state the others read
  RegisterSystem<ServicesSystem>();    // what the services' threads posted, before the updates
  RegisterSystem<UiSystem>();          // pointer routing to the screen's widgets
  RegisterSystem<DesktopKeys>();       // key shortcuts, tapped through the routing above
  RegisterSystem<AudioSystem>();       // mixes the frame's sound in the late phase
  RegisterSystem<PhysicsSystem>();     // the fixed steps and their contacts
  RegisterSystem<gl::RenderSystem>();  // draws last, what everything above left
}

}  // namespace

void RegisterEngineTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterEngineClasses();
  RegisterEngineAssets();
  RegisterEngineSystems();
#ifdef __EMSCRIPTEN__
  RegisterWindowBackend([] { return std::make_unique<WebBackend>(); });  // the page's
#else
  RegisterWindowBackend([] { return std::make_unique<SdlBackend>(); });  // the desktop's window
#endif
}

}  // namespace platform
