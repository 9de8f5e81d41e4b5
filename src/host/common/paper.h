// The paper a PDF is laid out for, as the host options name it.
#pragma once

enum class Paper { A4, Letter };
