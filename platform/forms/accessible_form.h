#pragma once

namespace platform {

// Has screen readers meet each window as designed: by its title (also while minimised), in
// its role, and with each function once: the captions drawn for a control, labels without
// text and hidden controls are left out of what the window holds.
void DescribeFormsForScreenReaders();

}  // namespace platform
