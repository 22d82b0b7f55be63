// The registry store parser on any bytes: it either reports the damage or parses a store
// whose written form parses again to the same text (so writing one value never mangles the
// rest of a file we accepted).
#include "platform/registry.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    yp::RegistryStore store;
    if (yp::RegistryStore::parse(text, store)) return 0;

    const std::string once = store.serialize();
    yp::RegistryStore again;
    if (yp::RegistryStore::parse(once, again)) __builtin_trap();
    if (again.serialize() != once) __builtin_trap();

    // Reading the game's key the way discovery does must be safe on anything accepted.
    const char* key = "Software\\Fox Interactive\\Aliens versus Predator";
    if (store.hasKey(key)) (void)store.firstValue(key);
    if (store.setString(key, "Path", "C:\\Games\\AVP")) {
        const auto v = store.value(key, "Path");
        if (!v || v->data != "C:\\Games\\AVP") __builtin_trap();
    }
    return 0;
}
