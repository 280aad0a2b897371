// Everything game code uses of the screen: canvases, elements, labels, images, buttons, scroll
// bars, pointer handlers, and where elements are on the screen.
#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
