/*
 * Keeps one control scheme for the whole program, which the setter replaces whole and readers see
 * by reference.
 */
#include "platform/input/ControlScheme.h"

#include <utility>

namespace platform {
namespace {

ControlScheme& Scheme() {
  static ControlScheme scheme;
  return scheme;
}

}  // namespace

void SetControlScheme(ControlScheme scheme) {
  Scheme() = std::move(scheme);
}

const ControlScheme& CurrentControlScheme() {
  return Scheme();
}

}  // namespace platform
