// Followers take their leader's visibility.
#include "store/ShowWith.h"

namespace barrage {

void ShowWith::LateUpdate() {
  const bool shown = leaderG && leaderG->ActiveInHierarchy();
  for (const auto& follower : followerGs)
    if (follower && follower->ActiveSelf() != shown) follower->SetActive(shown);
}

}  // namespace barrage
