/*
 * Holds the out-of-line constructor and destructor of the abstract song source.
 */
#include "SongListSource.h"

SongListSource::SongListSource(QObject* parent) : QObject(parent) {}

SongListSource::~SongListSource() = default;
