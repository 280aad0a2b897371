// A world with physics and helpers to place boxes, spheres and ground in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace platform::testing {

// Records what a component hears from physics.
class Listener : public Component {
 public:
  struct Contact {
    std::string other;     // collision.gameObject's name
    std::string collider;  // the other collider's object's name
    float speed = 0;       // |relativeVelocity|
    Vector3 normal;        // first contact's normal
    int points = 0;
  };
  std::vector<Contact> contacts;
  std::vector<Contact>* copyTo = nullptr;  // also records here, for a listener that may be removed
  std::vector<std::string> triggers;       // the other collider's object's name
  std::vector<ControllerHit> hits;
  bool destroyOtherOnContact = false;
  bool destroySelfOnContact = false;
  bool spawnOnContact = false;

  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider* other) override { triggers.push_back(other->gameObject()->Name()); }
  void OnControllerColliderHit(const ControllerHit& hit) override { hits.push_back(hit); }
  static void Describe(ClassBuilder<Listener>&) {}
};

class PhysicsTest : public ::testing::Test {
 protected:
  World world;
  PhysicsSystem& physics = *world.GetSystem<PhysicsSystem>();

  // The first frame of a world runs no fixed step; after it each frame of 0.02 s runs one.
  PhysicsTest() {
    ClassRegistry::Register<Listener>("Listener");
    world.RunFrame(0);
  }

  // Runs whole fixed steps of 0.02 s through the frame loop.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(World::kFixedStep);
  }

  GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size,
                  int layer = 0) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(position);
    o->SetLayer(layer);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }

  GameObject* Sphere(const std::string& name, const Vector3& position, float radius,
                     int layer = 0) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(position);
    o->SetLayer(layer);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    return o;
  }

  // A box with a dynamic body; gravity off unless asked for.
  Rigidbody* Body(GameObject* o, float mass = 1, bool gravity = false) {
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    return rb;
  }

  // A flat ground slab whose top face is at y = 0.
  GameObject* Ground(float halfSize = 50) {
    GameObject* g = Box("Ground", {0, -0.5f, 0}, {2 * halfSize, 1, 2 * halfSize});
    g->SetTag("Ground");
    return g;
  }
};

}  // namespace platform::testing
