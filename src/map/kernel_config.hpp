#pragma once

#include <string_view>

// Whether the kernel restricts /dev/mem (CONFIG_STRICT_DEVMEM): then it maps the first MiB
// and non-RAM ranges only.
enum class StrictDevmem { Enforced, NotEnforced, Unknown };

// What a kernel configuration text (a .config) says of CONFIG_STRICT_DEVMEM: "=y" enforces it,
// "=n" or "# CONFIG_STRICT_DEVMEM is not set" does not; a text that does not mention it says
// nothing. As in Kconfig, the last mention counts.
StrictDevmem strictDevmemIn(std::string_view config);
