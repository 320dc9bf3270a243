#include "app/environment/GadgetRecord.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

const char* RecordTypeName(const std::type_info& aType) {
    // Names are read back once each and kept: messages may name them again.
    static std::mutex lock;
    static std::unordered_map<std::string, std::string> names;
    const std::lock_guard<std::mutex> guard(lock);
    auto found = names.find(aType.name());
    if (found == names.end()) {
        int status = 0;
        char* readable = abi::__cxa_demangle(aType.name(), nullptr, nullptr, &status);
        std::string name = status == 0 && readable ? readable : aType.name();
        // The screens' own records may lie in an unnamed namespace.
        for (size_t at; (at = name.find("(anonymous namespace)::")) != std::string::npos;)
            name.erase(at, sizeof "(anonymous namespace)::" - 1);
        found = names.emplace(aType.name(), name).first;
        std::free(readable);
    }
    return found->second.c_str();
}
