#include "online/cloud_save_utils.hpp"

#include "engine/platform/crypto.hpp"

std::string CloudSave_Utils::EncodeBase64(std::string_view plain) { return eng::crypto::base64Encode(plain); }
