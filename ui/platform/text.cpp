#include "ui/platform/text.hpp"
