#include "platform/net.h"

namespace plat {

TcpClient::~TcpClient() { Close(); }
bool TcpClient::Connect(const std::string&, int) { return false; }
bool TcpClient::Write(const std::string&) { return false; }
std::optional<std::string> TcpClient::ReadLine(int) { return std::nullopt; }
void TcpClient::Close() { fd_ = -1; }

}  // namespace plat
