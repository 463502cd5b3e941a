// What the portable path code needs from the platform's file layer. Only file_system.cpp and
// the platform files include this.
#pragma once

#include <string>
#include <string_view>

namespace uchiko::native {

// A native path as given by the system or a user, in the layer's form: on Windows "\\" becomes
// "/"; on POSIX "\\" is an ordinary name byte and the path stays as it is.
std::string GenericPath(std::string_view nativePath);

}  // namespace uchiko::native
