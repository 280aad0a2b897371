// Asset folders of the content: each subsystem has a loader for its own folder, listed in the
// engine's or the game's registration function (platform/EngineTypes.cpp, game/GameTypes.cpp).
//
// At start-up the content layer reads content/<folder>/*.json (with --content overlays applied)
// for every registered folder, in folder-name order, before any template or scene, and hands
// each file's JSON to the folder's loader. A loader fills its Assets<A> library and reports a
// fault with ctx.Fail(...) (the file and JSON path are already in ctx), which stops the load
// with exit status 2.
//
//   bool LoadSound(const Json& file, const std::string& name, LoadContext& ctx);  // AudioClip.h
//   RegisterAssetLoader("sounds", LoadSound);                                    // EngineTypes.cpp
//
// `name` is the file's name without ".json" (sub-folders joined with '/').
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/core/FieldCodec.h"

namespace platform {

using AssetLoader =
    std::function<bool(const Json& file, const std::string& name, LoadContext& ctx)>;

bool RegisterAssetLoader(const std::string& folder, AssetLoader loader);
const std::map<std::string, AssetLoader>& AssetLoaderTable();

// content/settings.json, loaded before everything else; empty object when absent.
const Json& ContentSettings();

}  // namespace platform
