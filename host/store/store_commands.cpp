#include "store/store_commands.h"

namespace lumvar {

void register_store_commands(CommandTable& table) { (void)table; }

}  // namespace lumvar
