/* dump */ CREATE TABLE `t;1` (id INT, name VARCHAR(20)); -- first
INSERT INTO `t;1` VALUES (1,'a;b'),(2,'it\'s'),(3,"x""y"),(4,'multi
line;'); # tail
SELECT 1e5-- x;
SELECT [MACRO a;b] FROM [$TABLENAME];	SELECT 2*/3;
