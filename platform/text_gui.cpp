#include "platform/text_gui.hpp"
