// A small scene for the GL renderer tests: a world with a camera, materials made on the spot,
// procedural shapes, and a frame built, drawn and read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/UiSystem.h"

namespace platform::sdltest {

class GlScene : public ::testing::Test {
 public:
  static constexpr int kWidth = 320, kHeight = 180;

 protected:
  World world;
  gl::FrameBuilder builder;
  gl::RenderFrame frame;
  std::vector<std::unique_ptr<Material>> materials;
  GameObject* camera = nullptr;

  void SetUp() override {
    RegisterProceduralMeshes();
    world.SetScreenSize(kWidth, kHeight);
    camera = world.CreateObject("MainCamera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
  }

  Material* MakeMaterial(const std::string& shader, Color color, const std::string& texture = "") {
    auto m = std::make_unique<Material>();
    m->name = "gl" + std::to_string(materials.size());
    m->shader = shader;
    m->color = color;
    m->texture = texture;
    materials.push_back(std::move(m));
    return materials.back().get();
  }

  GameObject* MakeShape(const char* mesh, Vector3 at, Material* m, Vector3 scale = {1, 1, 1}) {
    GameObject* o = world.CreateObject(mesh);
    o->SetPosition(at);
    o->SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->mesh = Assets<Mesh>::Find(mesh);
    o->AddComponent<MeshRenderer>()->materials = {m};
    return o;
  }

  // Builds the frame, draws it and reads the picture back.
  Picture Draw(gl::GlRenderer& gl) {
    world.GetSystem<UiSystem>()->Layout();
    builder.Build(world, kWidth, kHeight, frame);
    gl.Draw(frame, builder.Textures(), builder.Canvas().Atlas(), builder.Canvas().Glyphs());
    return {kWidth, kHeight, gl.ReadPixels(kWidth, kHeight)};
  }

  // The pixel a world point falls on.
  std::array<int, 2> PixelOf(Vector3 p) const {
    const auto s = camera->GetComponent<Camera>()->WorldToScreenPoint(p);
    EXPECT_TRUE(s);
    return {static_cast<int>(s->x), static_cast<int>(s->y)};
  }
};

}  // namespace platform::sdltest
