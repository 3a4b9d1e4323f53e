#pragma once

void mission_texts_free();
