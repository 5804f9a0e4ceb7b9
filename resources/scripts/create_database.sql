-- Schema of the music library "resources/mood.db", version 0.1.5.
-- The program runs this file line by line, one complete statement per line; lines of one character are skipped and a failing line does not stop the rest.
-- It runs on a new file and again on a database that records an older version (or none). The application then rebuilds the whole library from the music folders, so the old library tables are dropped and made anew: rows kept from an older layout would block the rebuild (a file already stored is never added again) or no longer fit the inserts. db_info is kept, and gets one more row per run.
DROP TABLE IF EXISTS songs;
DROP TABLE IF EXISTS artists;
DROP TABLE IF EXISTS genres;
DROP TABLE IF EXISTS albums;
DROP TABLE IF EXISTS album_songs;
DROP TABLE IF EXISTS continuous_classification_values;
DROP TABLE IF EXISTS axes_labels;
DROP TABLE IF EXISTS model_axes;
-- The tempos of the songs dropped here; the program makes this table anew when it keeps tempos.
DROP TABLE IF EXISTS song_tempo;
CREATE TABLE IF NOT EXISTS db_info (db_version TEXT);
CREATE TABLE songs (id_song INTEGER PRIMARY KEY, id_artist INTEGER, id_genre INTEGER, file_name TEXT, song_title TEXT, song_year TEXT, song_duration REAL);
-- Adding a song first looks its file up among the stored ones.
CREATE INDEX songs_by_file_name ON songs (file_name);
CREATE TABLE artists (id_artist INTEGER PRIMARY KEY, artist_name TEXT);
CREATE TABLE genres (id_genre INTEGER PRIMARY KEY, genre_name TEXT);
-- A song's artist and genre are most often stored already, spelled alike.
CREATE INDEX artists_by_name ON artists (artist_name);
CREATE INDEX genres_by_name ON genres (genre_name);
CREATE TABLE albums (id_album INTEGER, album_name TEXT, id_artist INTEGER);
CREATE TABLE album_songs (id_album INTEGER, id_song INTEGER, track_number INTEGER);
CREATE TABLE continuous_classification_values (id_axis INTEGER, id_taxonomy INTEGER, id_song INTEGER, id_profile INTEGER, classification_value REAL, user_changed_classification_value REAL);
-- Reading the library looks up two classification rows per song.
CREATE INDEX classification_by_song ON continuous_classification_values (id_song, id_axis);
CREATE TABLE axes_labels (id_axis INTEGER, axis_label TEXT);
CREATE TABLE model_axes (id_axis INTEGER, id_taxonomy INTEGER, axis_number INTEGER);
INSERT INTO axes_labels VALUES (1, 'arousal');
INSERT INTO axes_labels VALUES (2, 'valence');
INSERT INTO model_axes VALUES (1, 1, 1);
INSERT INTO model_axes VALUES (2, 1, 2);
