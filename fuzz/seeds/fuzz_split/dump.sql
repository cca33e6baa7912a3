/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump
--
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;
CREATE TABLE `n` (
  `t` text COMMENT 'a; ''b'' -- c /* d */',
) COMMENT='x # y';
INSERT INTO `n` VALUES ('it\'s \\ \"q\"; -- no','\0\n\r;'),('/*!40101 kept */',NULL);
select 1 /*! +2; select 3 /* c */ +4;select 5;
--1; select 6;
select 7--	x
;select 8;;
