// Which pet an overlay or scene operation targets: one's own or the partner's. `Theirs`
// reaches the partner's pet only while the pair has a partner, and one's own pet otherwise.
#pragma once

namespace pomelet {

enum class PetSide { Mine, Theirs };

} // namespace pomelet
