#pragma once
#include <string>
namespace vtx {
int ReplaceFile(const std::string& name, const std::string& bytes);
}
