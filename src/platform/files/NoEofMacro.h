#pragma once

// The framework's streams have a member named EOF. The C library defines a macro of that name,
// which would turn every call of the member into an expression, so it is pulled in here once
// (its include guard keeps later includes from defining it again) and removed. Code that needs
// the C value uses std::char_traits<char>::eof().
#include <cstdio>
#undef EOF
