#include "platform/net.h"

namespace plat {

HttpResponse HttpGet(const std::string&) { return {}; }

}  // namespace plat
