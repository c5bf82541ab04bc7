#pragma once
// Every widget kind of the toolkit, for code that builds whole screens.

#include "engine/widgets/busy_spinner.hpp"
#include "engine/widgets/button.hpp"
#include "engine/widgets/frame.hpp"
#include "engine/widgets/layout.hpp"
#include "engine/widgets/line_edit.hpp"
#include "engine/widgets/overlay_sprite.hpp"
#include "engine/widgets/picture.hpp"
#include "engine/widgets/progress_bar.hpp"
#include "engine/widgets/properties.hpp"
#include "engine/widgets/scroll_area.hpp"
#include "engine/widgets/scroll_reel.hpp"
#include "engine/widgets/tab_view.hpp"
#include "engine/widgets/text_label.hpp"
#include "engine/widgets/text_style.hpp"
#include "engine/widgets/widget.hpp"
